// The runtime's URL loading: URLRequest, URLVariables and URLLoader.
//
// Transfers run on libcurl's multi interface, driven by a poller of the main frame loop: load() returns
// at once and the loader announces its end on the main thread, from a later turn of the loop:
// - "complete" when a response arrived, whatever its HTTP status (status() tells it; data() holds the body);
// - "ioError" (an ErrorEvent) when no response could be had: refused or dropped connection, unknown host,
//   TLS failure, a body cut short, a body larger than the limit below (the event's data names the limit).
// close() aborts the transfer; no event follows. http and https URLs go to the network; the local schemes
// "app:/" and "app-storage:/" are read from their files on a later turn of the loop ("complete" with
// status 200, or "ioError" when the file is missing, unreadable or its path is invalid); any other scheme
// ends with "ioError". A loader that is loading is kept alive by the runtime until its transfer ends.
// A POST is sent at most once: it goes over a fresh connection, so that a connection that dies
// before its reply is an "ioError" and never a silent second send.
//
// stallTimeoutMs (0, the default: none): a network transfer that receives no byte for that long ends with
// "ioError" (the event's data says so). There is no time-out on the whole transfer.
//
// Settings: "http.caFile" (a PEM file of certificate authorities to trust in place of the system's);
// "http.maxReplyBytes" (the largest reply body kept, decoded; 67108864, 64 MiB, by default). A loader's
// own maxBytes lowers that limit for its transfers: a body past it closes the transfer with "ioError".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"

namespace rt {

namespace URLRequestMethod {
inline constexpr const char* GET = "GET";
inline constexpr const char* POST = "POST";
}  // namespace URLRequestMethod

namespace URLLoaderDataFormat {
inline constexpr const char* TEXT = "text";
inline constexpr const char* BINARY = "binary";
}  // namespace URLLoaderDataFormat

// Name/value pairs in the standard URL-encoded form ("a=1&b=x%20y"). Names keep the order in which they
// were first set; setting a name again replaces its value in place.
class URLVariables : public Object {
 public:
  URLVariables() = default;
  explicit URLVariables(std::string_view source) { decode(source); }

  // Adds the pairs of an encoded text ("+" is a space, %XX a byte).
  void decode(std::string_view source);
  void set(std::string_view name, std::string value);
  bool has(std::string_view name) const;
  std::string get(std::string_view name) const;  // empty when absent
  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // The encoded form: every byte other than A-Z a-z 0-9 "-" "_" "." "~" as %XX.
  std::string toString() const override;

  static std::string escape(std::string_view text);
  static std::string unescape(std::string_view text);

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

class URLRequest {
 public:
  explicit URLRequest(std::string url = "") : url(std::move(url)) {}

  std::string url;
  std::string method = URLRequestMethod::GET;
  // A URLVariables handle (sent as the query string of a GET, as the form body of a POST) or a text
  // (the body of a POST, appended to the query of a GET).
  Value data;
  std::string contentType = "application/x-www-form-urlencoded";

  // The URL that is actually fetched (with the variables of a GET) and the body of a POST.
  std::string effectiveUrl() const;
  std::string body() const;
};

class URLLoader : public EventDispatcher {
 public:
  URLLoader() = default;
  ~URLLoader() override;

  // Starts loading; a transfer still running is closed first.
  void load(const URLRequest& request);
  // Aborts the transfer, if any. No event follows.
  void close();
  bool loading() const { return transfer_ != 0 || localRead_ != 0; }

  std::string dataFormat = URLLoaderDataFormat::TEXT;
  // No byte for this long (ms) ends a network transfer with "ioError"; 0: no limit. Read by load().
  double stallTimeoutMs = 0;
  // The largest body this loader accepts (bytes; 0: only the "http.maxReplyBytes" limit, which a larger
  // value does not raise). Past it the transfer is closed and ends with "ioError". Read by load().
  size_t maxBytes = 0;
  // false: a 3xx response ends the transfer as it stands ("complete" with its status), its target in
  // redirectLocation(); true (the default): redirects are followed, at most 10. Read by load().
  bool followRedirects = true;
  // The absolute address a redirect response pointed to, when redirects are not followed; else "".
  const std::string& redirectLocation() const { return redirect_; }
  // The response body (as received; binary for either format).
  const std::string& data() const { return data_; }
  // The HTTP status of the last response, 0 before one arrived.
  int status() const { return status_; }

  // Transfers that are still running, all loaders together.
  static size_t activeTransfers();
  // Aborts every running transfer without events (test tear-down).
  static void closeAll();

 private:
  friend class HttpEngine;
  void readLocal(const std::string& url);
  uint64_t transfer_ = 0;
  uint32_t localRead_ = 0;  // the loop timer of a local read still to come
  std::string data_;
  std::string redirect_;
  int status_ = 0;
};

// A stand-in for the network, for a program that answers its own requests (the fuzz targets): with a
// name set, the current runtime's http and https transfers resolve no name and open no TCP connection;
// each connection (a redirect's too) goes to the local stream socket of that name in the abstract
// namespace (unix(7); the program's own listener), whatever the address's host and port. The request is
// written and the reply read as a host's (status line, headers, chunked and compressed bodies, limits,
// redirects); no listener under the name is a refused connection. "" puts the network back for later
// transfers.
void setHttpStandIn(const std::string& socketName);

// Leaving the game for another address. Every address asked for is recorded (with the variables of a
// GET) for the current runtime, the latest 64 kept. Only http and https addresses are opened: with the setting "url.open"
// at "system" they go to the system's opener (xdg-open, the address as its one argument, no shell; an
// opener that cannot be started is a warning on the runtime's trace);
// otherwise (headless runs, tests) the address is only written on standard error. Any other scheme is
// refused with a line on standard error.
void navigateToURL(const URLRequest& request, const std::string& window = "");
// The addresses asked for so far, oldest first: the latest 64.
const std::vector<std::string>& navigatedURLs();

}  // namespace rt
