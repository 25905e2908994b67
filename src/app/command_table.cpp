// The table of the 106 commands: name, mode and body. Names are matched by length first and
// then in whole machine words, without hashing or allocation.

#include "app/command_table.h"

#include "app/shell_commands.h"
#include "app/imaging_commands.h"
#include "compress/commands.h"
#include "convert/commands.h"
#include "resize/commands.h"
#include "rotate/commands.h"
#include "watermark/commands.h"
#include "models/commands.h"
#include "removebg/commands.h"
#include "whitebg/commands.h"
#include "outline/commands.h"
#include "subject/commands.h"
#include "cutout/commands.h"
#include "eraser/commands.h"
#include "upscale/commands.h"
#include "mosaic/commands.h"
#include "vectorize/commands.h"
#include "rename/commands.h"
#include "metadata/commands.h"
#include "gif/commands.h"
#include "split/commands.h"
#include "stitch/commands.h"
#include "mockup/commands.h"
#include "pipeline/commands.h"

namespace velmora {

namespace {

constexpr CommandMode S = CommandMode::Sync;
constexpr CommandMode A = CommandMode::Async;

// clang-format off
constexpr CommandSpec kCommands[] = {
    {"app_info", S, bind<&commands::app_info>},
    {"file_meta", S, bind<&commands::file_meta>},
    {"copy_image", S, bind<&commands::copy_image>},
    {"reveal_in_finder", S, bind<&commands::reveal_in_finder>},
    {"open_external_url", S, bind<&commands::open_external_url>},
    {"set_window_theme", S, bind<&commands::set_window_theme>},
    {"probe_images", A, bind<&commands::probe_images>},
    {"get_thumbnail", A, bind<&commands::get_thumbnail>},
    {"list_images", S, bind<&compress::commands::list_images>},
    {"compress_image", A, bind<&compress::commands::compress_image>},
    {"compress_images", A, bind<&compress::commands::compress_images>},
    {"cancel_compress", S, bind<&compress::commands::cancel_compress>},
    {"list_convertible_images", A, bind<&convert::commands::list_convertible_images>},
    {"convert_image", A, bind<&convert::commands::convert_image>},
    {"convert_images", A, bind<&convert::commands::convert_images>},
    {"cancel_convert", S, bind<&convert::commands::cancel_convert>},
    {"resize_image", A, bind<&resize::commands::resize_image>},
    {"resize_images", A, bind<&resize::commands::resize_images>},
    {"cancel_resize", S, bind<&resize::commands::cancel_resize>},
    {"crop_alpha_snap_targets", A, bind<&resize::commands::crop_alpha_snap_targets>},
    {"rotate_image", A, bind<&rotate::commands::rotate_image>},
    {"rotate_images", A, bind<&rotate::commands::rotate_images>},
    {"cancel_rotate", S, bind<&rotate::commands::cancel_rotate>},
    {"watermark_image", A, bind<&watermark::commands::watermark_image>},
    {"watermark_images", A, bind<&watermark::commands::watermark_images>},
    {"cancel_watermark", S, bind<&watermark::commands::cancel_watermark>},
    {"list_system_fonts", A, bind<&watermark::commands::list_system_fonts>},
    {"list_models", S, bind<&models::commands::list_models>},
    {"models_dir", S, bind<&models::commands::models_dir>},
    {"open_models_dir", S, bind<&models::commands::open_models_dir>},
    {"download_model", A, bind<&models::commands::download_model>},
    {"cancel_model_download", S, bind<&models::commands::cancel_model_download>},
    {"delete_model", S, bind<&models::commands::delete_model>},
    {"remove_bg_images", A, bind<&removebg::commands::remove_bg_images>},
    {"cancel_remove_bg", S, bind<&removebg::commands::cancel_remove_bg>},
    {"white_bg_prepare", A, bind<&whitebg::commands::white_bg_prepare>},
    {"white_bg_images", A, bind<&whitebg::commands::white_bg_images>},
    {"cancel_white_bg", S, bind<&whitebg::commands::cancel_white_bg>},
    {"white_bg_clear_preview", S, bind<&whitebg::commands::white_bg_clear_preview>},
    {"outline_prepare", A, bind<&outline::commands::outline_prepare>},
    {"outline_contour_paths", A, bind<&outline::commands::outline_contour_paths>},
    {"outline_images", A, bind<&outline::commands::outline_images>},
    {"outline_copy", A, bind<&outline::commands::outline_copy>},
    {"cancel_outline", S, bind<&outline::commands::cancel_outline>},
    {"outline_clear_preview", S, bind<&outline::commands::outline_clear_preview>},
    {"subject_detect_capabilities", S, bind<&subject::commands::subject_detect_capabilities>},
    {"detect_subject_bounds", A, bind<&subject::commands::detect_subject_bounds>},
    {"detect_subjects_batch", A, bind<&subject::commands::detect_subjects_batch>},
    {"cancel_detect_subjects", S, bind<&subject::commands::cancel_detect_subjects>},
    {"cutout_load_image", A, bind<&cutout::commands::cutout_load_image>},
    {"cutout_hover_preview", A, bind<&cutout::commands::cutout_hover_preview>},
    {"cutout_predict_mask", A, bind<&cutout::commands::cutout_predict_mask>},
    {"cutout_refine_matte", A, bind<&cutout::commands::cutout_refine_matte>},
    {"cutout_export", A, bind<&cutout::commands::cutout_export>},
    {"cutout_copy", A, bind<&cutout::commands::cutout_copy>},
    {"cutout_close_session", S, bind<&cutout::commands::cutout_close_session>},
    {"eraser_load_image", A, bind<&eraser::commands::eraser_load_image>},
    {"eraser_apply", A, bind<&eraser::commands::eraser_apply>},
    {"eraser_undo", A, bind<&eraser::commands::eraser_undo>},
    {"eraser_redo", A, bind<&eraser::commands::eraser_redo>},
    {"eraser_reset", A, bind<&eraser::commands::eraser_reset>},
    {"eraser_export", A, bind<&eraser::commands::eraser_export>},
    {"eraser_copy", A, bind<&eraser::commands::eraser_copy>},
    {"eraser_close_session", S, bind<&eraser::commands::eraser_close_session>},
    {"upscale_images", A, bind<&upscale::commands::upscale_images>},
    {"cancel_upscale", S, bind<&upscale::commands::cancel_upscale>},
    {"face_detect_image", A, bind<&mosaic::commands::face_detect_image>},
    {"face_detect_batch", A, bind<&mosaic::commands::face_detect_batch>},
    {"cancel_face_detect", S, bind<&mosaic::commands::cancel_face_detect>},
    {"face_mosaic_images", A, bind<&mosaic::commands::face_mosaic_images>},
    {"face_mosaic_copy", A, bind<&mosaic::commands::face_mosaic_copy>},
    {"cancel_face_mosaic", S, bind<&mosaic::commands::cancel_face_mosaic>},
    {"vectorize_preview", A, bind<&vectorize::commands::vectorize_preview>},
    {"vectorize_export", A, bind<&vectorize::commands::vectorize_export>},
    {"vectorize_copy_svg", A, bind<&vectorize::commands::vectorize_copy_svg>},
    {"vectorize_clear_preview", S, bind<&vectorize::commands::vectorize_clear_preview>},
    {"rename_scan_paths", A, bind<&rename::commands::rename_scan_paths>},
    {"rename_list_dir_entries", A, bind<&rename::commands::rename_list_dir_entries>},
    {"rename_execute", A, bind<&rename::commands::rename_execute>},
    {"rename_undo", A, bind<&rename::commands::rename_undo>},
    {"exif_inspect_image", A, bind<&metadata::commands::exif_inspect_image>},
    {"exif_inspect_images", A, bind<&metadata::commands::exif_inspect_images>},
    {"cancel_exif_inspect", S, bind<&metadata::commands::cancel_exif_inspect>},
    {"exif_clean_image", A, bind<&metadata::commands::exif_clean_image>},
    {"exif_clean_images", A, bind<&metadata::commands::exif_clean_images>},
    {"cancel_exif_clean", S, bind<&metadata::commands::cancel_exif_clean>},
    {"gif_probe", A, bind<&gif::commands::gif_probe>},
    {"gif_preview", A, bind<&gif::commands::gif_preview>},
    {"gif_export", A, bind<&gif::commands::gif_export>},
    {"gif_split_frames", A, bind<&gif::commands::gif_split_frames>},
    {"cancel_gif", S, bind<&gif::commands::cancel_gif>},
    {"gif_clear_preview", S, bind<&gif::commands::gif_clear_preview>},
    {"split_image", A, bind<&split::commands::split_image>},
    {"split_images", A, bind<&split::commands::split_images>},
    {"cancel_split", S, bind<&split::commands::cancel_split>},
    {"stitch_images", A, bind<&stitch::commands::stitch_images>},
    {"stitch_copy_clipboard", A, bind<&stitch::commands::stitch_copy_clipboard>},
    {"mockup_get_catalog", S, bind<&mockup::commands::mockup_get_catalog>},
    {"mockup_sync_catalog", A, bind<&mockup::commands::mockup_sync_catalog>},
    {"mockup_ensure_device_assets", A, bind<&mockup::commands::mockup_ensure_device_assets>},
    {"mockup_clear_cache", S, bind<&mockup::commands::mockup_clear_cache>},
    {"mockup_open_cache_dir", S, bind<&mockup::commands::mockup_open_cache_dir>},
    {"mockup_export", A, bind<&mockup::commands::mockup_export>},
    {"mockup_copy", A, bind<&mockup::commands::mockup_copy>},
    {"pipeline_run", A, bind<&pipeline::commands::pipeline_run>},
    {"cancel_pipeline", S, bind<&pipeline::commands::cancel_pipeline>},
};
// clang-format on

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace velmora
