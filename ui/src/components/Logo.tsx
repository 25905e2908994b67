// The mark, drawn in the text colour of wherever it sits.
import clsx from "clsx";

export const Logo = ({ size = 48, className }: { size?: number; className?: string }) => (
  <span className={clsx("logo", className)} style={{ width: size, height: size }} aria-hidden="true" />
);
