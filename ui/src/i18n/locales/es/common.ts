// Spanish texts of the common namespace file (see ../en/common.ts).
import type { Translation } from "../en";
import type { common as english } from "../en/common";

export const common: Translation<typeof english> = {
  "common.pending": "Pendiente",
  "common.close": "Cerrar",
  "batch.cancelling": "Cancelando…",
  "batch.toast.cancelled": "Lote cancelado",
  "batch.toast.cancelledPartial": "{count, plural, one {Cancelado tras procesar # imagen} other {Cancelado tras procesar # imágenes}}",
  "toolbar.zoomOut": "Alejar",
  "toolbar.zoomIn": "Acercar",
  "toolbar.fit": "Ajustar a la ventana",
  "inspector.params": "Parámetros",
  "inspector.reset": "Restablecer parámetros",
  "inspector.resetHint": "Volver a los valores predeterminados",
  "drop.release": "Suelta para importar las imágenes",
  "toast.reset": "Parámetros restablecidos",
  "toast.readError": "No se pudo leer la imagen",
  "toast.openError": "No se pudo abrir la imagen",
  "toast.openFailed": "Error al abrir la imagen",
  "error.readImage": "No se pudo leer la imagen. Puede que el formato no sea compatible.",
  "dialog.openTitle": "Abrir imagen",
  "dialog.imageFilter": "Imágenes",
  "dialog.folderTitle": "Elegir una carpeta",
  "dialog.outputTitle": "Elegir dónde guardar",
  // Accessible names and keyboard key names.
  "keys.ctrl": "Ctrl",
  "keys.shift": "Mayús",
  "keys.enter": "Intro",
  "keys.space": "Espacio",
};
