#pragma once
// What a drag carries into a browser: files of the desktop, a link, or text.

#include <vector>

#include "platform/cef/cef_base.h"

class CefDragData : public virtual CefBaseRefCounted {
 public:
  // An empty one the client fills (for CefBrowserHost::DragTargetDragEnter); null while no
  // framework library is loaded.
  static CefRefPtr<CefDragData> Create();

  // Those the framework hands the client are read-only: the Set and Add calls do nothing on them.
  virtual bool IsReadOnly() = 0;
  virtual bool IsLink() = 0;
  virtual bool IsFragment() = 0;
  virtual bool IsFile() = 0;
  virtual CefString GetLinkURL() = 0;
  virtual CefString GetFragmentText() = 0;
  // The first file's absolute path (empty when there is none).
  virtual CefString GetFileName() = 0;
  // The absolute paths of the files, in the drag's order; false when there are none.
  virtual bool GetFileNames(std::vector<CefString>& names) = 0;
  virtual void SetLinkURL(const CefString& url) = 0;
  virtual void SetFragmentText(const CefString& text) = 0;
  // `path` must be absolute; `display_name` is kept for the API's shape.
  virtual void AddFile(const CefString& path, const CefString& display_name) = 0;
};
