// The one toast area's voice: success, information, warning, error and loading, each with an
// optional second line.
import { toast } from "sonner";

export interface ToastOptions {
  description?: string;
  duration?: number;
  action?: { label: string; onClick: () => void };
}

export const notify = {
  success: (title: string, options?: ToastOptions) => toast.success(title, options),
  info: (title: string, options?: ToastOptions) => toast.info(title, options),
  warning: (title: string, options?: ToastOptions) => toast.warning(title, options),
  error: (title: string, options?: ToastOptions) => toast.error(title, options),
  loading: (title: string, options?: ToastOptions) => toast.loading(title, options),
};
