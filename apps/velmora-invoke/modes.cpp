/*
 * Runs commands through the dispatcher and writes their answers as JSON lines. A single run blocks
 * until its callback delivers the answer, which also decides the exit status. A session keeps
 * reading standard input while earlier asynchronous commands are running, so answers can come out
 * of order and carry the id of their line. Both wait for outstanding answers before returning,
 * since the callbacks refer to objects on their stacks.
 */
#include "apps/velmora-invoke/modes.h"

#include <condition_variable>
#include <future>
#include <iostream>
#include <mutex>

#include "app/dispatcher.h"
#include "core/json_read.h"

namespace velmora::invoke {

namespace {

OJson answer_line(const Result<OJson>& answer) {
  OJson line;
  if (answer) line["ok"] = *answer;
  else line["error"] = answer.error();
  return line;
}

}  // namespace

int run_single(App& app, LineWriter& out, const std::string& command, const std::string& args_text) {
  auto args = json::parse(args_text);
  if (!args) {
    std::cerr << "velmora-invoke: the arguments are not valid JSON: " << args.error() << "\n";
    return kExitUsage;
  }
  if (!args->is_object()) {
    std::cerr << "velmora-invoke: the arguments must be a JSON object\n";
    return kExitUsage;
  }
  std::promise<Result<OJson>> answered;
  auto answer = answered.get_future();
  dispatch(app, Invocation{command, std::move(*args), nullptr,
                           [&answered](Result<OJson> result) { answered.set_value(std::move(result)); }});
  // Blocks until the callback has set the promise, whether the command answers inside dispatch or
  // later from another thread.
  const Result<OJson> result = answer.get();
  out.write(answer_line(result));
  return result ? kExitOk : kExitErrorAnswer;
}

namespace {

// Commands still running; end of input waits for them.
class InFlight {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    // Notified with the mutex held, so wait() cannot return and let the session destroy this
    // object before notify_all has finished.
    if (--count_ == 0) drained_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable drained_;
  std::size_t count_ = 0;
};

struct SessionLine {
  Json id;
  std::string command;
  Json args;
};

Result<SessionLine> read_session_line(const std::string& text, Json& id_out) {
  auto parsed = json::parse(text);
  if (!parsed) return fail("invalid session line: not JSON: {}", parsed.error());
  if (!parsed->is_object()) return fail("invalid session line: expected an object with id, cmd and args");
  // Handed out before the other checks, so that the error reply can still name its line: {"id":7}
  // fails for want of cmd, yet is answered with id 7.
  if (auto id = parsed->find("id"); id != parsed->end()) id_out = *id;
  auto cmd = parsed->find("cmd");
  if (cmd == parsed->end() || !cmd->is_string()) return fail("invalid session line: \"cmd\" must be a string");
  if (!parsed->contains("id")) return fail("invalid session line: \"id\" is missing");
  Json args = Json::object();
  // Absent or null args mean an empty object.
  if (auto a = parsed->find("args"); a != parsed->end() && !a->is_null()) {
    if (!a->is_object()) return fail("invalid session line: \"args\" must be an object");
    args = *a;
  }
  return SessionLine{id_out, cmd->get<std::string>(), std::move(args)};
}

}  // namespace

int run_session(App& app, LineWriter& out) {
  InFlight in_flight;
  bool any_usage_error = false;
  std::string text;
  while (std::getline(std::cin, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json id = nullptr;
    auto line = read_session_line(text, id);
    if (!line) {
      any_usage_error = true;
      OJson reply;
      reply["id"] = id;
      reply["error"] = line.error();
      out.write(reply);
      continue;
    }
    // Counted before dispatch, because a synchronous command calls done() inside it and would take
    // the unsigned count below zero.
    in_flight.add();
    // Synchronous commands answer here, in turn; asynchronous ones answer when they finish.
    dispatch(app, Invocation{std::move(line->command), std::move(line->args), nullptr,
                             [&out, &in_flight, id = std::move(line->id)](Result<OJson> result) {
                               OJson reply;
                               reply["id"] = id;
                               if (result) reply["ok"] = *result;
                               else reply["error"] = result.error();
                               out.write(reply);
                               // Comes after the write, so that once wait() returns the answers
                               // are out and nothing uses the writer any more.
                               in_flight.done();
                             }});
  }
  in_flight.wait();
  // Only malformed lines change the status; a command that answers with an error still leaves it
  // at kExitOk.
  return any_usage_error ? kExitUsage : kExitOk;
}

}  // namespace velmora::invoke
