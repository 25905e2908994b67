// The picture of an item in every list and grid: a thumbnail made by the back end, fetched once,
// under a pulsing placeholder until it has loaded.
import { memo, useEffect, useState, type CSSProperties, type ReactNode } from "react";
import clsx from "clsx";
import { takeLoadSlot } from "./loadSlots";
import { parseAssetUrl, thumbnailUrl } from "./thumbnails";

export const THUMBNAIL_DEFER_MS = 220;
const FADE_MS = 200;

export const Thumbnail = memo(function Thumbnail({
  src,
  defer = false,
  fallback,
  className,
  maxEdge,
  imageStyle,
}: {
  src: string;
  defer?: boolean;
  fallback?: ReactNode;
  className?: string;
  maxEdge?: number;
  imageStyle?: CSSProperties;
}) {
  const [url, setUrl] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [placeholder, setPlaceholder] = useState(true);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let live = true;
    setLoaded(false);
    setPlaceholder(true);
    setFailed(false);
    const asset = parseAssetUrl(src);
    if (!asset) {
      setUrl(src);
      return;
    }
    setUrl(null);
    let withdraw = () => {};
    const ask = () =>
      void thumbnailUrl(asset.path, asset.version, maxEdge).then((answer) => {
        if (live) withdraw = takeLoadSlot(() => live && setUrl(answer));
      });
    // The defer flag only counts for the first request of this element.
    const timer = defer ? window.setTimeout(ask, THUMBNAIL_DEFER_MS) : (ask(), 0);
    return () => {
      live = false;
      window.clearTimeout(timer);
      withdraw();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- defer is read when the request starts
  }, [src, maxEdge]);

  useEffect(() => {
    if (!loaded) return;
    const timer = window.setTimeout(() => setPlaceholder(false), FADE_MS);
    return () => window.clearTimeout(timer);
  }, [loaded]);

  if (failed && fallback !== undefined) return <div className={clsx("thumb", className)}>{fallback}</div>;
  return (
    <div className={clsx("thumb", className)}>
      {placeholder && <span className={clsx("thumb-placeholder", loaded && "is-fading")} aria-hidden="true" />}
      {url && (
        <img
          className={clsx("thumb-image", loaded && "is-loaded")}
          src={url}
          alt=""
          draggable={false}
          style={imageStyle}
          decoding="async"
          loading="lazy"
          onLoad={() => setLoaded(true)}
          onError={() => setFailed(true)}
        />
      )}
    </div>
  );
});
