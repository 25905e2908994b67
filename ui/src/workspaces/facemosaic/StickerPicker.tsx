import { STICKERS, stickerUrl } from "./state";

// The built-in stickers as a grid of toggles; `selected` is null while a custom sticker is used.
export function StickerPicker({
  selected,
  disabled,
  onPick,
}: {
  selected: string | null;
  disabled: boolean;
  onPick: (id: string) => void;
}) {
  return (
    <div className="mosaic-stickers" data-testid="sticker-picker">
      {STICKERS.map(([id, emoji]) => (
        <button
          key={id}
          type="button"
          className="mosaic-sticker"
          title={emoji}
          data-sticker={id}
          aria-pressed={selected === id}
          disabled={disabled}
          onClick={() => onPick(id)}
        >
          <img src={stickerUrl(id)} alt={emoji} />
        </button>
      ))}
    </div>
  );
}
