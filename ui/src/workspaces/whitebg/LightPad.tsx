// The light pad: press and drag to set where the light comes from (the direction) and how high
// it stands (nearer the rim is lower); the shadow's stroke points away from the light.
import { useRef } from "react";
import { PAD_SIZE, padLight, padMarks } from "./stage";

export function LightPad({
  azimuth,
  elevation,
  disabled,
  label,
  onChange,
}: {
  azimuth: number;
  elevation: number;
  disabled: boolean;
  label: string;
  onChange: (light: { lightAzimuth: number; lightElevation: number }) => void;
}) {
  const pad = useRef<SVGSVGElement>(null);
  const pressed = useRef(false);
  const set = (event: React.PointerEvent) => {
    const box = pad.current!.getBoundingClientRect();
    const dx = ((event.clientX - box.left) / box.width) * PAD_SIZE - PAD_SIZE / 2;
    const dy = ((event.clientY - box.top) / box.height) * PAD_SIZE - PAD_SIZE / 2;
    onChange(padLight(dx, dy, azimuth));
  };
  const { light, shadow } = padMarks(azimuth, elevation);
  return (
    <svg
      ref={pad}
      className="light-pad"
      width={PAD_SIZE}
      height={PAD_SIZE}
      viewBox={`0 0 ${PAD_SIZE} ${PAD_SIZE}`}
      role="slider"
      aria-label={label}
      aria-valuenow={Math.round(azimuth)}
      aria-disabled={disabled}
      data-testid="light-pad"
      onPointerDown={(event) => {
        if (disabled) return;
        event.currentTarget.setPointerCapture(event.pointerId);
        pressed.current = true;
        set(event);
      }}
      onPointerMove={(event) => pressed.current && set(event)}
      onPointerUp={() => (pressed.current = false)}
      onPointerCancel={() => (pressed.current = false)}
    >
      <circle cx={52} cy={52} r={40} className="light-pad-guide" strokeDasharray="3 3" />
      <circle cx={52} cy={52} r={20.8} className="light-pad-ring" />
      <path d="M52 8 V96 M8 52 H96" className="light-pad-cross" />
      <line x1={52} y1={52} x2={shadow.x} y2={shadow.y} className="light-pad-shadow" />
      <line x1={light.x} y1={light.y} x2={52} y2={52} className="light-pad-ray" strokeDasharray="2 3" />
      <circle cx={light.x} cy={light.y} r={6} className="light-pad-light" />
    </svg>
  );
}
