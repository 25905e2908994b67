import { LoaderCircle } from "lucide-react";
import clsx from "clsx";

export const Spinner = ({ size = 14, className }: { size?: number; className?: string }) => (
  <LoaderCircle size={size} className={clsx("spin", className)} aria-hidden="true" />
);
