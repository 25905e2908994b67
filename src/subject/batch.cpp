/*
 * Runs subject detection over a list of paths on a bounded number of workers. detect_subjects
 * hands the batch runner three callbacks: one detects a path, one builds the record of a path that
 * was cancelled, and one reports an item. The workers share one manager, whose cache is locked
 * inside detection.cpp.
 */
#include "subject/batch.h"

#include <thread>

#include "core/batch.h"
#include "subject/autocrop.h"
#include "subject/manager.h"

namespace velmora::subject {

std::size_t detect_worker_count(std::optional<AutoCropEngine> engine, bool vision_available, unsigned processors) {
  // detect_capabilities answers false for vision on this platform, so batches started below run
  // with one worker.
  if (engine == AutoCropEngine::Birefnet || !vision_available) return 1;
  return half_cpus_capped(3, processors);
}

std::vector<SubjectDetectBatchItem> detect_subjects(const std::vector<std::string>& paths,
                                                    std::optional<AutoCropEngine> engine, SubjectDetectManager& manager,
                                                    removebg::RemoveBgManager& remove_bg, const ModelPaths& models,
                                                    const CancelFlag& cancel,
                                                    const std::function<void(const SubjectDetectBatchItem&)>& emit) {
  BatchFunctions<std::string, SubjectDetectBatchItem> fns{
      [&](std::size_t index, const std::string& path) {
        SubjectDetectBatchItem item{index, path, std::nullopt, std::nullopt, false};
        auto found = detect_subject_for_path(path, engine, manager, remove_bg, models);
        // A failure becomes text in its own item, so one unreadable file does not end the batch.
        if (found) item.detection = std::move(*found);
        else item.error = std::move(found).error();
        return item;
      },
      [](std::size_t index, const std::string& path) {
        return SubjectDetectBatchItem{index, path, std::nullopt, std::nullopt, true};
      },
      emit};
  const auto workers =
      detect_worker_count(engine, detect_capabilities().vision_available, std::thread::hardware_concurrency());
  return run_bounded_batch_cancellable<std::string, SubjectDetectBatchItem>(paths, workers, cancel, fns);
}

}  // namespace velmora::subject
