/*
 * Plain in-memory requests and responses behind the CEF interfaces. Both hand their header calls
 * to a Headers member, so lookup and overwrite rules are the same for each, and their other
 * properties are simple stored values that take effect only when someone reads them.
 */
#pragma once
// Requests and responses as the runtime holds them.

#include <vector>

#include "platform/cef/cef_resource.h"

namespace cefrt {

// Header fields kept in arrival order; names compare without regard to ASCII letter case.
class Headers {
 public:
  // Returns the first match; a missing field and an empty one both give an empty string.
  CefString Get(const CefString& name) const;
  // With `overwrite`, replaces the value of the first match in place and keeps its stored
  // spelling; otherwise adds a field at the end, even if the name is already there.
  void Set(const CefString& name, const CefString& value, bool overwrite);
  void ToMap(CefHeaderMap& map) const;

 private:
  // A list of pairs and not a map, since a name may occur more than once.
  std::vector<std::pair<CefString, CefString>> fields_;
};

class Request : public CefRequest {
 public:
  bool IsReadOnly() override { return false; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override { url_ = url; }
  CefString GetMethod() override { return method_; }
  void SetMethod(const CefString& method) override { method_ = method; }
  CefString GetHeaderByName(const CefString& name) override { return headers_.Get(name); }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    headers_.Set(name, value, overwrite);
  }
  void GetHeaderMap(CefHeaderMap& headers) override { headers_.ToMap(headers); }

 private:
  CefString url_;
  // Stays GET unless SetMethod is called.
  CefString method_ = "GET";
  Headers headers_;
  IMPLEMENT_REFCOUNTING(Request);
};

// Status text, MIME type and charset live apart from the header fields: setting a Content-Type
// header does not change what GetMimeType returns, nor the other way round.
class Response : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  int GetStatus() override { return status_; }
  void SetStatus(int status) override { status_ = status; }
  CefString GetStatusText() override { return statusText_; }
  void SetStatusText(const CefString& status_text) override { statusText_ = status_text; }
  CefString GetMimeType() override { return mimeType_; }
  void SetMimeType(const CefString& mime_type) override { mimeType_ = mime_type; }
  CefString GetCharset() override { return charset_; }
  void SetCharset(const CefString& charset) override { charset_ = charset; }
  CefString GetHeaderByName(const CefString& name) override { return headers_.Get(name); }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    headers_.Set(name, value, overwrite);
  }
  void GetHeaderMap(CefHeaderMap& headers) override { headers_.ToMap(headers); }

 private:
  // 0 until SetStatus is called, which is no valid HTTP status.
  int status_ = 0;
  CefString statusText_, mimeType_, charset_;
  Headers headers_;
  IMPLEMENT_REFCOUNTING(Response);
};

}  // namespace cefrt
