/*
 * Runs a scripted web server on its own thread, ready for use as soon as its constructor returns.
 * That thread waits for a connection, parses the request head, records the request, asks the
 * handler for a reply, sends it and closes the connection, then takes the next. The test thread
 * sees the recorded requests as a copy made under a mutex. The server thread's waiting loops check
 * a shared stop flag, which the destructor raises before joining the thread.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for download tests. It answers one connection at a time,
// each with exactly the reply the test scripts: any status and headers, a body that may be cut
// short or held open, so every way a server can misbehave is one line of a test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::test {

struct HttpRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names in lower case

  // Keys are stored in lower case and matched exactly, so ask for range, not Range.
  std::optional<std::string> header(const std::string& name) const {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
  }
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool content_length = true;              // "Content-Length: {body size}"; otherwise closing ends the body
  // The length header, when sent, still gives the full size: with a body of 100 bytes and a cut
  // after 40, the client is promised 100 and gets 40.
  std::optional<std::size_t> cut_after;    // close after this many body bytes
  std::optional<std::size_t> hold_after;   // send this many body bytes, then wait until the server stops
};

class LoopbackHttpServer {
 public:
  // The handler gets each request and its number (from 0).
  using Handler = std::function<HttpReply(const HttpRequest&, std::size_t)>;

  // The handler is called on the server thread, so state it shares with the test needs its own
  // protection and must outlive the server.
  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackHttpServer() {
    stopping_ = true;
    // The listener is closed only after the join, since the server thread may still be polling it.
    thread_.join();
    ::close(listener_);
  }

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base_url() + path; }

  std::vector<HttpRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Waits (up to ten seconds) until at least n requests have arrived.
  bool wait_for_requests(std::size_t n) const {
    for (int i = 0; i < 1000; ++i) {
      // A request is recorded before its handler runs, so reaching n does not mean that the reply
      // has been sent.
      if (requests().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  bool readable(int fd) const {
    pollfd p{fd, POLLIN, 0};
    // The short timeout lets the callers look at the stop flag about every 20 ms on an idle
    // socket.
    return ::poll(&p, 1, 20) > 0;
  }

  void serve() {
    while (!stopping_) {
      if (!readable(listener_)) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }

  std::optional<HttpRequest> read_request(int fd) {
    std::string data;
    char buffer[4096];
    while (data.find("\r\n\r\n") == std::string::npos) {
      if (stopping_) return std::nullopt;
      if (!readable(fd)) continue;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    HttpRequest request;
    std::size_t line_end = data.find("\r\n");
    const std::string first = data.substr(0, line_end);
    request.method = first.substr(0, first.find(' '));
    // Takes what lies between the first and last space: in GET /m.onnx HTTP/1.1 these are at 3 and
    // 11, giving 7 characters from position 4.
    request.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    for (std::size_t pos = line_end + 2; pos < data.size();) {
      const std::size_t end = data.find("\r\n", pos);
      if (end == pos || end == std::string::npos) break;
      const std::string line = data.substr(pos, end - pos);
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      request.headers[name] = value;
      pos = end + 2;
    }
    return request;
  }

  static bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
      // One send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a client
      // that has gone away into an error return instead of a SIGPIPE that would end the test
      // process.
      const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  void handle(int fd) {
    auto request = read_request(fd);
    if (!request) return;
    std::size_t index;
    {
      // The lock is released before the handler runs, so a handler may call requests() without
      // deadlock.
      std::lock_guard lock(mutex_);
      index = requests_.size();
      requests_.push_back(*request);
    }
    const HttpReply reply = handler_(*request, index);
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Scripted\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    if (reply.content_length) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "\r\n";
    if (!send_all(fd, head.data(), head.size())) return;
    std::size_t count = reply.body.size();
    if (reply.cut_after) count = std::min(count, *reply.cut_after);
    // With both limits set the smaller one decides how much is sent; the connection is then held
    // open, not cut.
    if (reply.hold_after) count = std::min(count, *reply.hold_after);
    if (!send_all(fd, reply.body.data(), count)) return;
    if (reply.hold_after) {
      while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

}  // namespace velmora::test
