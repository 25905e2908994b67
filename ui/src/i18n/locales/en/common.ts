// English texts shared by every screen: common words, batches, toolbars, drops, toasts, dialogs.
export const common = {
  "common.pending": "Pending",
  "common.close": "Close",

  "batch.cancelling": "Cancelling…",
  "batch.toast.cancelled": "Batch cancelled",
  "batch.toast.cancelledPartial": "{count, plural, one {Cancelled after processing # image} other {Cancelled after processing # images}}",

  "toolbar.zoomOut": "Zoom out",
  "toolbar.zoomIn": "Zoom in",
  "toolbar.fit": "Fit to window",

  "inspector.params": "Parameters",
  "inspector.reset": "Reset parameters",
  "inspector.resetHint": "Reset to defaults",

  "drop.release": "Release to import images",

  "toast.reset": "Parameters reset",
  "toast.readError": "Couldn't read the image",
  "toast.openError": "Couldn't open the image",
  "toast.openFailed": "Failed to open the image",

  "error.readImage": "Couldn't read the image. The format may be unsupported.",

  "dialog.openTitle": "Open image",
  "dialog.imageFilter": "Images",
  "dialog.folderTitle": "Choose a folder",
  "dialog.outputTitle": "Choose where to save",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Shift",
  "keys.enter": "Enter",
  "keys.space": "Space",
} as const;
