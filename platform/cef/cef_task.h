#pragma once
// Tasks for the framework's threads and the browser process's message loop. Only the UI thread
// takes tasks here: the thread that called CefInitialize, running CefRunMessageLoop or
// CefDoMessageLoopWork.

#include "platform/cef/cef_types.h"

class CefTask : public virtual CefBaseRefCounted {
 public:
  virtual void Execute() = 0;
};

// Queues `task` for `thread_id` (TID_UI only). False when the framework does not run or the thread
// takes no tasks.
bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms);
