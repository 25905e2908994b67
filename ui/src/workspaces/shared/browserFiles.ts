// Files in the browser preview, where there is no shell: the page's own file input and drops.
// Items made from them have no path; they are shown but never sent to the back end.
import { fileExtension } from "../../lib/paths";
import { newItemId } from "./items";
import type { LoadedImage } from "./intake";

// A hidden input of the given types, several files at once; an empty list when dismissed.
export function pickBrowserFiles(accept: string): Promise<File[]> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.multiple = true;
    input.accept = accept;
    input.hidden = true;
    input.addEventListener("change", () => {
      resolve([...(input.files ?? [])]);
      input.remove();
    });
    input.addEventListener("cancel", () => {
      resolve([]);
      input.remove();
    });
    document.body.append(input);
    input.click();
  });
}

export function loadBrowserFile(file: File, errorText = "Couldn't read the image"): Promise<LoadedImage> {
  const src = URL.createObjectURL(file);
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () =>
      resolve({
        id: newItemId(),
        name: file.name,
        src,
        path: "",
        width: image.naturalWidth,
        height: image.naturalHeight,
        sizeBytes: file.size,
        kind: fileExtension(file.name) || "png",
      });
    image.onerror = () => {
      URL.revokeObjectURL(src);
      reject(new Error(errorText));
    };
    image.src = src;
  });
}
