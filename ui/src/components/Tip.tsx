// A tooltip around one control; the delay is the provider's (400 ms, set at the root).
import * as Tooltip from "@radix-ui/react-tooltip";
import type { ReactNode } from "react";

export function Tip({ label, side = "top", disabled, children }:
  { label: ReactNode; side?: "top" | "right" | "bottom" | "left"; disabled?: boolean; children: ReactNode }) {
  if (disabled) return <>{children}</>;
  return (
    <Tooltip.Root>
      <Tooltip.Trigger asChild>{children}</Tooltip.Trigger>
      <Tooltip.Portal>
        <Tooltip.Content className="tooltip" side={side} sideOffset={6} collisionPadding={8}>
          {label}
        </Tooltip.Content>
      </Tooltip.Portal>
    </Tooltip.Root>
  );
}
