// A tooltip around one control; the delay is the provider's (400 ms, set at the root). A lazy
// tip mounts its tooltip on the first hover or focus, so long lists of cards and rows do not pay
// for hundreds of idle tooltips.
import * as Tooltip from "@radix-ui/react-tooltip";
import { cloneElement, isValidElement, useState, type ReactElement, type ReactNode, type SyntheticEvent } from "react";

type Handlers = {
  onPointerEnter?: (event: SyntheticEvent) => void;
  onFocus?: (event: SyntheticEvent) => void;
  "data-tip"?: string;
};

export function Tip({
  label,
  side = "top",
  disabled,
  lazy = false,
  children,
}: {
  label: ReactNode;
  side?: "top" | "right" | "bottom" | "left";
  disabled?: boolean;
  lazy?: boolean;
  children: ReactNode;
}) {
  const [armed, setArmed] = useState(!lazy);
  if (disabled) return <>{children}</>;
  // A plain-text tip is also on the element, where the window tests find the whole of a cut text.
  const tip = typeof label === "string" ? label : undefined;
  if (!armed && isValidElement(children)) {
    const own = (children as ReactElement<Handlers>).props;
    const arm = (handler?: (event: SyntheticEvent) => void) => (event: SyntheticEvent) => {
      handler?.(event);
      setArmed(true);
    };
    return cloneElement(children as ReactElement<Handlers>, {
      onPointerEnter: arm(own.onPointerEnter),
      onFocus: arm(own.onFocus),
      "data-tip": tip,
    });
  }
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild data-tip={tip}>
        {children}
      </Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className="tooltip" side={side} sideOffset={6} collisionPadding={8}>
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
