// A tooltip around one control; the delay is the provider's (400 ms, set at the root). A lazy
// tip mounts its tooltip on the first hover or focus, so long lists of cards and rows do not pay
// for hundreds of idle tooltips.
import * as Tooltip from "@radix-ui/react-tooltip";
import {
  cloneElement,
  isValidElement,
  useLayoutEffect,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
  type SyntheticEvent,
} from "react";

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
  const trigger = useRef<HTMLButtonElement>(null);
  // Arming mounts the control anew inside the tooltip; one that had the focus gets it back, or a
  // Tab onto it would leave the focus on the page itself.
  const refocus = useRef(false);
  useLayoutEffect(() => {
    if (!armed || !refocus.current) return;
    refocus.current = false;
    const focusable = "button, input, select, textarea, a[href], [tabindex]";
    const own = trigger.current;
    (own?.matches(focusable) ? own : own?.querySelector<HTMLElement>(focusable))?.focus({ preventScroll: true });
  }, [armed]);
  if (disabled) return <>{children}</>;
  // A plain-text tip is also on the element, where the window tests find the whole of a cut text.
  const tip = typeof label === "string" ? label : undefined;
  if (!armed && isValidElement(children)) {
    const own = (children as ReactElement<Handlers>).props;
    const arm = (handler?: (event: SyntheticEvent) => void) => (event: SyntheticEvent) => {
      handler?.(event);
      refocus.current = event.type === "focus" || (event.currentTarget as Element).contains(document.activeElement);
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
      <Tooltip.Trigger asChild ref={trigger} data-tip={tip}>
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
