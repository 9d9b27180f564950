/*
 * A driver builds the request from a URL and any headers it wants, passes both objects to the
 * handler, then reads the outcome from the response's public fields. Header names are compared
 * exactly, so a lookup must use the spelling that was stored. The method, charset and header-map
 * calls keep nothing, and GetHeaderMap leaves its argument as it was.
 */
#pragma once
// A request and a response as a resource handler sees them, for tests, benchmarks and fuzz targets
// that drive a handler the way the framework does, without the framework.

#include <map>
#include <string>

#include "platform/cef/cef_resource.h"

namespace testing_support {

class FakeRequest : public CefRequest {
 public:
  explicit FakeRequest(std::string url) : url_(std::move(url)) {}
  // This is only a report: SetURL and SetHeaderByName still change the object, so headers can be
  // added after construction.
  bool IsReadOnly() override { return true; }
  CefString GetURL() override { return url_; }
  void SetURL(const CefString& url) override { url_ = url; }
  CefString GetMethod() override { return "GET"; }
  void SetMethod(const CefString&) override {}
  CefString GetHeaderByName(const CefString& name) override {
    auto it = headers_.find(name.ToString());
    return it == headers_.end() ? CefString() : CefString(it->second);
  }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    // Without overwrite the first value stays: setting "a" and then "b" under one name leaves "a".
    if (overwrite || !headers_.count(name.ToString())) headers_[name.ToString()] = value.ToString();
  }
  void GetHeaderMap(CefHeaderMap&) override {}
  IMPLEMENT_REFCOUNTING(FakeRequest);

 private:
  std::string url_;
  std::map<std::string, std::string> headers_;
};

// Records what the handler sets.
class FakeResponse : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  int GetStatus() override { return status; }
  void SetStatus(int s) override { status = s; }
  CefString GetStatusText() override { return statusText; }
  void SetStatusText(const CefString& t) override { statusText = t; }
  CefString GetMimeType() override { return mimeType; }
  void SetMimeType(const CefString& m) override { mimeType = m; }
  CefString GetCharset() override { return {}; }
  void SetCharset(const CefString&) override {}
  CefString GetHeaderByName(const CefString& name) override {
    auto it = headers.find(name);
    return it == headers.end() ? CefString() : CefString(it->second);
  }
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    if (overwrite || !headers.count(name)) headers[name] = value;
  }
  void GetHeaderMap(CefHeaderMap&) override {}

  // Zero until SetStatus is called, which tells a handler that set no status from one that set
  // 200.
  int status = 0;
  std::string statusText, mimeType;
  std::map<std::string, std::string> headers;
  IMPLEMENT_REFCOUNTING(FakeResponse);
};

}  // namespace testing_support
