/* A parallel loop over independent parts (rows, bands, tiles), callable from C as from C++.
 * `velmora_parallel_for` runs body(context, i) once for every i in [0, count) on up to `threads`
 * threads, the caller's included, and returns when every part is done. Helpers take a slot of
 * the process's work limiter on their own thread and only run while they hold it, so a loop
 * started inside a busy batch borrows only the processors the batch leaves idle; parts a helper
 * does not take (no slot, or a thread that could not start) run on the calling thread. Helpers
 * are threads kept for the process's life, woken for each loop; a part may start a loop of its
 * own, whose helpers are the threads then idle. Parts are
 * handed out in index order, so each part must own the output it writes. The body must not
 * throw or jump out (C++ callers use `velmora::parallel_for`, which carries exceptions across). */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*velmora_parallel_body)(void* context, size_t index);

void velmora_parallel_for(size_t count, size_t threads, velmora_parallel_body body, void* context);

/* The one rule for how many threads a loop earns: one per `work_per_thread` units of its
 * `work`, plus one, but never more than it has parts or the machine has processors; at least 1. */
size_t velmora_parallel_threads(size_t parts, double work, double work_per_thread);

#ifdef __cplusplus
}
#endif
