#include "platform/cef/runtime/renderer/render_process.h"

#include "platform/cef/runtime/common/command_line.h"
#include "platform/cef/runtime/common/process.h"
#include "platform/cef/runtime/renderer/engine.h"
#include "platform/cef/runtime/renderer/render_side.h"
#include "platform/cef/runtime/renderer/renderer_loop.h"
#include "platform/cef/runtime/renderer/web_process.h"

namespace cefrt {
namespace {

// The render side's start on this thread, which becomes the render thread.
void StartRenderer(CefRefPtr<CefApp> application) {
  MarkThread(TID_RENDERER);
  RenderSide::Get().Start(application);
}

}  // namespace

int RunRenderProcess(CefRefPtr<CefApp> application, CommandLine& command_line) {
  if (InWebProcess()) return RunWebRenderProcess(application);
  int channel = -1;
  std::string handle = command_line.GetSwitchValue("mojo-platform-channel-handle");
  if (!handle.empty() && handle.find_first_not_of("0123456789") == std::string::npos && handle.size() < 6)
    channel = std::stoi(handle);
  if (channel >= 0 && !IsOpenChannel(channel)) channel = -1;
  if (channel >= 0) PrepareRenderer(channel, command_line.GetSwitchValue("renderer-client-id"));
  StartRenderer(application);
  return channel >= 0 ? RunRenderer(channel) : 0;
}

bool StartRendererHere(CefRefPtr<CefApp> application, const std::vector<CefString>& argv) {
  std::vector<std::string> args;
  for (const CefString& a : argv) args.push_back(a);
  if (args.empty()) args.push_back("renderer");
  StartProcess(args, "renderer", CefSettings(), application);
  StartRenderer(application);
  return Engine::Existing() != nullptr;
}

}  // namespace cefrt
