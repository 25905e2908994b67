/*
 * Keeps one flag per thread; a scope swaps its own in and its destructor puts back the previous
 * one, so scopes nest.
 */
#include "core/cancel_point.h"

#include <utility>

namespace velmora {
namespace {

thread_local CancelFlag current;

}  // namespace

CancelScope::CancelScope(CancelFlag flag) : previous_(std::exchange(current, std::move(flag))) {}

CancelScope::~CancelScope() { current = std::move(previous_); }

const CancelFlag& current_cancel_flag() { return current; }

bool cancel_requested() { return current && current->load(std::memory_order_relaxed); }

}  // namespace velmora
