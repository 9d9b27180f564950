/*
 * Starts the render side in one of two ways: inside a web process RunWebRenderProcess takes over
 * and supplies the exit code, otherwise the calling thread is marked as the renderer's and
 * RenderSide starts on it. The test entry runs StartProcess before that same start.
 */
#include "platform/cef/runtime/renderer/render_process.h"

#include "platform/cef/runtime/common/command_line.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/render_side.h"
#include "platform/cef/runtime/renderer/web_process.h"

namespace cefrt {
namespace {

// The render side's start on this thread, which becomes the render thread.
void StartRenderer(CefRefPtr<CefApp> application) {
  MarkThread(TID_RENDERER);
  RenderSide::Get().Start(application);
}

}  // namespace

int RunRenderProcess(CefRefPtr<CefApp> application, CommandLine&) {
  if (InWebProcess()) return RunWebRenderProcess(application);
  StartRenderer(application);
  return 0;
}

bool StartRendererHere(CefRefPtr<CefApp> application, const std::vector<CefString>& argv) {
  std::vector<std::string> args;
  for (const CefString& a : argv) args.push_back(a);
  if (args.empty()) args.push_back("renderer");
  StartProcess(args, "renderer", CefSettings(), application);
  StartRenderer(application);
  // Existing, unlike Get, creates nothing, so this reports whether the start itself brought the
  // engine up on this thread.
  return Engine::Existing() != nullptr;
}

}  // namespace cefrt
