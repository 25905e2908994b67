#pragma once
// The job runner our mozjpeg build calls for work it may spread over threads (trellis
// quantisation of a pass's rows, the candidate scans of scan optimisation): the shared parallel
// loop, within the work limiter. The bytes it produces are those of the serial encoder; the
// tests compare the two.

#include <cstddef>

namespace velmora::imaging {

// Matches mozjpeg's jpeg_job_runner; the runner context is unused.
void run_jpeg_jobs(void* runner_context, std::size_t count, double work, void (*job)(void*, std::size_t),
                   void* job_context);

}  // namespace velmora::imaging
