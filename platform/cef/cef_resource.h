#pragma once
// Requests, responses and the resource handler that answers a request, with the callbacks the
// framework hands it. The framework calls Open, then GetResponseHeaders, then Read until it returns
// false, one after the other, on a thread of its choosing.

#include <map>

#include "platform/cef/cef_types.h"

using CefHeaderMap = std::multimap<CefString, CefString>;

class CefRequest : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefRequest> Create();  // null while no framework library is loaded

  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual void SetURL(const CefString& url) = 0;
  virtual CefString GetMethod() = 0;  // "GET" unless set
  virtual void SetMethod(const CefString& method) = 0;
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  virtual void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) = 0;
  virtual void GetHeaderMap(CefHeaderMap& headers) = 0;
};

class CefResponse : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefResponse> Create();  // null while no framework library is loaded

  virtual bool IsReadOnly() = 0;
  virtual int GetStatus() = 0;
  virtual void SetStatus(int status) = 0;
  virtual CefString GetStatusText() = 0;
  virtual void SetStatusText(const CefString& status_text) = 0;
  virtual CefString GetMimeType() = 0;
  virtual void SetMimeType(const CefString& mime_type) = 0;
  virtual CefString GetCharset() = 0;
  virtual void SetCharset(const CefString& charset) = 0;
  // Header names compare without regard to letter case.
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  virtual void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) = 0;
  virtual void GetHeaderMap(CefHeaderMap& headers) = 0;
};

// Resumes a request that a handler answered later rather than at once.
class CefCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

class CefResourceSkipCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int64_t bytes_skipped) = 0;
};

class CefResourceReadCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(int bytes_read) = 0;
};

// Answers one request. The defaults answer nothing.
class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  // Set `handle_request` and return true to answer at once; the framework then asks for headers.
  virtual bool Open(CefRefPtr<CefRequest> request, bool& handle_request, CefRefPtr<CefCallback> callback) {
    (void)request, (void)callback;
    handle_request = false;
    return false;
  }
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
    (void)request, (void)callback;
    return false;
  }
  // `response_length` -1 means unknown; a non-empty `redirect_url` redirects.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64_t& response_length,
                                  CefString& redirect_url) = 0;
  virtual bool Skip(int64_t bytes_to_skip, int64_t& bytes_skipped, CefRefPtr<CefResourceSkipCallback> callback) {
    (void)bytes_to_skip, (void)callback;
    bytes_skipped = -2;  // failed
    return false;
  }
  // Copy up to `bytes_to_read` bytes into `data_out`; false (with `bytes_read` 0) ends the response.
  virtual bool Read(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefResourceReadCallback> callback) {
    (void)data_out, (void)bytes_to_read, (void)callback;
    bytes_read = -2;  // failed
    return false;
  }
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) {
    (void)data_out, (void)bytes_to_read, (void)callback;
    bytes_read = 0;
    return false;
  }
  virtual void Cancel() = 0;
};
