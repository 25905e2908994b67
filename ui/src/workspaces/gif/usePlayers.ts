// One frame player per distinct clip source: fetched through its local-file address, frame 0
// decoded at once, the rest prewarmed in 6 ms slices, one per display frame. A source that
// cannot be read or decoded is marked for the plain-picture fallback.
import { useEffect, useRef, useState } from "react";
import type { GifClip } from "./model";
import { canvasSurfaces, FramePlayer } from "./player";

export interface PlayerEntry {
  player: FramePlayer<HTMLCanvasElement> | null;
  failed: boolean;
}

export function usePlayers(clips: readonly GifClip[]): { players: ReadonlyMap<string, PlayerEntry>; version: number } {
  const players = useRef(new Map<string, PlayerEntry>());
  const fetches = useRef(new Map<string, AbortController>());
  const [version, setVersion] = useState(0);
  const sources = [...new Set(clips.map((c) => c.src))];
  const sourceKey = sources.join("\n");

  useEffect(() => {
    const wanted = new Set(sourceKey ? sourceKey.split("\n") : []);
    for (const [src, entry] of players.current) {
      if (wanted.has(src)) continue;
      entry.player?.dispose();
      players.current.delete(src);
    }
    for (const [src, controller] of fetches.current) {
      if (wanted.has(src)) continue;
      controller.abort();
      fetches.current.delete(src);
    }
    for (const src of wanted) {
      if (players.current.has(src) || fetches.current.has(src)) continue;
      const controller = new AbortController();
      fetches.current.set(src, controller);
      void (async () => {
        let entry: PlayerEntry;
        try {
          const answer = await fetch(src, { signal: controller.signal });
          if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
          const player = new FramePlayer(new Uint8Array(await answer.arrayBuffer()), canvasSurfaces());
          player.getFrame(0);
          entry = { player, failed: false };
        } catch (error) {
          if (controller.signal.aborted) return;
          console.warn("GIF frames unavailable, showing the file as a picture", error);
          entry = { player: null, failed: true };
        }
        if (controller.signal.aborted) return void entry.player?.dispose();
        fetches.current.delete(src);
        players.current.set(src, entry);
        setVersion((v) => v + 1);
      })();
    }
  }, [sourceKey]);

  // Prewarm short animations, one slice per display frame, until everything is cached.
  useEffect(() => {
    let handle = requestAnimationFrame(function slice() {
      let more = false;
      for (const entry of players.current.values()) {
        if (entry.player && !entry.player.fullyCached) more = entry.player.prewarmChunk() || more;
      }
      if (more) handle = requestAnimationFrame(slice);
    });
    return () => cancelAnimationFrame(handle);
  }, [version]);

  useEffect(
    () => () => {
      for (const controller of fetches.current.values()) controller.abort();
      for (const entry of players.current.values()) entry.player?.dispose();
      players.current.clear();
      fetches.current.clear();
    },
    [],
  );

  return { players: players.current, version };
}
