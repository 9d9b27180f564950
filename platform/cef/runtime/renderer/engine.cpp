#include "platform/cef/runtime/renderer/engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/cef/runtime/common/js_text.h"
#include "platform/cef/runtime/renderer/native_rewrite.h"
#include "platform/cef/runtime/renderer/v8_context.h"
#include "platform/cef/runtime/renderer/v8_value.h"

namespace cefrt {
namespace {

constexpr const char* kFactoryName = "__cefNative";
// The global that holds the scope of the extensions while they are evaluated, and only then.
constexpr const char* kScopeName = "__cefExtensionScope";

// Run in every global that gets extensions, before them: returns the extensions' scope, an object
// that only they see, with __cefNative(extension, "NAME"), which the rewritten `native function`
// declarations call, given `bind`, the engine's maker of bare native functions. Each extension is
// evaluated inside `with (scope)`, so its functions find __cefNative there whenever they run, while
// page script finds no such name at all. The GLib API's native functions do not see their receiver,
// so each is wrapped once per global in a sloppy-mode function that passes it on: a plain call hands
// the handler this frame's global, as in the framework. That common case takes a bare function of
// its own, which spares making an engine value for the receiver on every call. The builtins used
// later are taken now, before any page script can replace them.
constexpr const char* kNativeFactory = R"JS((function (bind) {
  var define = Object.defineProperty, global = globalThis, made = Object.create(null);
  var factory = function (extension, name) {
    var key = extension + '/' + name, native = made[key];
    if (native === undefined) {
      var plain = bind(extension, name, false), withReceiver = bind(extension, name, true);
      native = function () {
        return this === global ? plain(...arguments) : withReceiver(this, ...arguments);
      };
      define(native, 'name', {value: name});
      made[key] = native;
    }
    return native;
  };
  return Object.freeze({__proto__: null, __cefNative: factory});
}))JS";

// The engine's own global keeps the builtins its helpers use from before anything else ran there.
constexpr const char* kIsDate = R"JS((function (apply, getTime) {
  return function (v) { try { apply(getTime, v, []); return true; } catch (e) { return false; } };
})(Reflect.apply, Date.prototype.getTime))JS";
constexpr const char* kDefine = R"JS((function (define) {
  return function (o, k, v, e, w, c) {
    return define(o, k, {__proto__: null, value: v, enumerable: e, writable: w, configurable: c});
  };
})(Reflect.defineProperty))JS";

// A full collection is not part of the GLib API; the library exports the one WebKit's own tests
// use. Looked up at run time so that a library without it still loads (collection then waits for
// the engine's own schedule).
using CollectNow = void (*)(JSCContext*, bool);
CollectNow FindCollector() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&jsc_context_new), &info) || !info.dli_fname) return nullptr;
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto collect = reinterpret_cast<CollectNow>(dlsym(library, "_Z24jscContextGarbageCollectP11_JSCContextb"));
  dlclose(library);  // the library stays loaded: the runtime links it
  return collect;
}

// LeakSanitizer's check at exit misreads the dynamic thread-local storage of the engine's helper
// threads that compile (JITWorker) and mark in parallel: its tracer crashes on them and the check
// fails. Sanitized builds therefore compile on the engine's own thread and mark on one. The options
// must be set before the first virtual machine starts the engine library.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

Engine* currentEngine = nullptr;
std::once_flag engineOnce;
std::atomic<void (*)()> releaseAtExit{nullptr};
JSCVirtualMachine* sharedVm = nullptr;  // set before the engine starts; see UseVirtualMachine

GRef<JSCValue> Evaluate(JSCContext* context, const char* code) {
  return GRef<JSCValue>::Adopt(jsc_context_evaluate(context, code, -1));
}

JSCValue* Undefined(JSCContext* context) { return jsc_value_new_undefined(context); }

// Every `native function` becomes one of these, with an entry of its NativeBinding (see
// kNativeFactory for the receiver).
JSCValue* NativeTrampoline(GPtrArray* args, gpointer userData) {
  const auto* entry = static_cast<const NativeBinding::Entry*>(userData);
  NativeBinding* binding = entry->binding;
  JSCContext* jsc = jsc_context_get_current();
  Engine* engine = Engine::Existing();
  CefRefPtr<CefV8Handler> handler = binding->handler;  // the handler may forget itself meanwhile
  if (!handler || !engine || !jsc) return jsc ? Undefined(jsc) : nullptr;
  Context* context = engine->ContextOf(jsc);
  CefRefPtr<CefV8Value> object;
  CefV8ValueList arguments;
  arguments.reserve(args->len);
  for (guint i = 0; i < args->len; ++i) {
    CefRefPtr<CefV8Value> v = Value::Make(engine, GRef<JSCValue>(JSC_VALUE(g_ptr_array_index(args, i))));
    if (entry->receiver && i == 0)
      object = v;
    else
      arguments.push_back(v);
  }
  if (!object)
    object =
        context ? context->GetGlobal() : Value::Make(engine, GRef<JSCValue>::Adopt(jsc_context_get_global_object(jsc)));
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  size_t call = engine->BeginNativeCall(context);
  bool handled = handler->Execute(binding->name, object, arguments, retval, exception);
  const std::string rangeError = engine->EndNativeCall(call);
  // Whatever the handler did through the API left no exception behind; only its own is thrown, or
  // the runtime's refusal of what it asked.
  jsc_context_clear_exception(jsc);
  if (!rangeError.empty()) {
    jsc_context_throw_with_name(jsc, "RangeError", RepairUtf8(rangeError).c_str());
    return JSC_VALUE(g_object_ref(engine->Undefined()));
  }
  if (handled && !exception.empty()) jsc_context_throw(jsc, RepairUtf8(exception.ToString()).c_str());
  JSCValue* result = handled && exception.empty() ? Value::Of(retval) : nullptr;
  return JSC_VALUE(g_object_ref(result ? result : engine->Undefined()));
}

// bind(extension, "NAME", receiver) for kNativeFactory: a bare native function for NAME of the
// extension, which takes the receiver as its first argument when `receiver` is true.
JSCValue* BindNative(GPtrArray* args, gpointer) {
  JSCContext* jsc = jsc_context_get_current();
  Engine* engine = Engine::Existing();
  if (!jsc) return nullptr;
  JSCValue* extension = args->len > 0 ? JSC_VALUE(g_ptr_array_index(args, 0)) : nullptr;
  JSCValue* name = args->len > 1 ? JSC_VALUE(g_ptr_array_index(args, 1)) : nullptr;
  double id = extension && jsc_value_is_number(extension) ? jsc_value_to_double(extension) : -1;
  if (!engine || !name || !jsc_value_is_string(name) || id != std::floor(id) || id < 0 || id > 1e9) {
    jsc_context_throw(jsc, (std::string(kFactoryName) + ": extension and name expected").c_str());
    return Undefined(jsc);
  }
  NativeBinding* binding = engine->Binding(static_cast<int>(id), StringOf(name));
  if (!binding) {
    jsc_context_throw(jsc, (std::string(kFactoryName) + ": no such native function").c_str());
    return Undefined(jsc);
  }
  JSCValue* receiver = args->len > 2 ? JSC_VALUE(g_ptr_array_index(args, 2)) : nullptr;
  NativeBinding::Entry* entry = receiver && jsc_value_is_boolean(receiver) && jsc_value_to_boolean(receiver)
                                    ? &binding->withReceiver
                                    : &binding->plain;
  return jsc_value_new_function_variadic(jsc, binding->name.c_str(), G_CALLBACK(NativeTrampoline), entry, nullptr,
                                         JSC_TYPE_VALUE);
}

}  // namespace

Engine* Engine::Get() {
  std::call_once(engineOnce, [] {
    auto* engine = new Engine();
    if (engine->Start()) currentEngine = engine;  // a failed start leaves no engine, once and for all
  });
  return Existing();
}

Engine* Engine::Existing() { return currentEngine && currentEngine->OnEngineThread() ? currentEngine : nullptr; }

void Engine::ReleaseAtExit(void (*release)()) { releaseAtExit.store(release); }

void Engine::UseVirtualMachine(JSCVirtualMachine* vm) {
  if (!currentEngine && vm) sharedVm = JSC_VIRTUAL_MACHINE(g_object_ref(vm));
}

// The engine lives until the process ends, as tests and processes may create contexts until then.
// At exit every reference to the engine's objects is dropped, values and contexts C++ still holds
// included (they become empty), so that the virtual machine is destroyed and the memory its
// objects own (native function closures, strings) is freed rather than reported as leaked.
void Engine::ShutDownAtExit() {
  Engine* engine = currentEngine;
  if (!engine || !engine->OnEngineThread()) return;  // exit from another thread: leave it be
  if (void (*release)() = releaseAtExit.load()) release();
  engine->ForgetExtensions();
  engine->stack_.clear();
  for (Value* v = engine->values_; v;) {
    Value* next = v->next_;
    v->prev_ = v->next_ = nullptr;
    v->LetGo();
    v = next;
  }
  engine->values_ = nullptr;
  for (auto& [jsc, context] : engine->contexts_) context->LetGo();
  engine->contexts_.clear();
  engine->systemHelpers_ = {};
  for (GRef<JSCValue>* helper :
       {&engine->isDate_, &engine->sameValue_, &engine->keys_, &engine->get_, &engine->has_, &engine->delete_,
        &engine->define_, &engine->wellFormed_, &engine->undefined_, &engine->null_, &engine->true_, &engine->false_})
    helper->reset();
  engine->system_.reset();
  engine->vm_.reset();
  currentEngine = nullptr;
  delete engine;
}

bool Engine::Start() {
  thread_ = std::this_thread::get_id();
  if (kSanitized) {
    jsc_options_set_boolean("useConcurrentJIT", FALSE);
    jsc_options_set_uint("numberOfGCMarkers", 1);
  }
  vm_ = sharedVm ? GRef<JSCVirtualMachine>(sharedVm) : GRef<JSCVirtualMachine>::Adopt(jsc_virtual_machine_new());
  if (!vm_) return false;
  system_ = GRef<JSCContext>::Adopt(jsc_context_new_with_virtual_machine(vm_.get()));
  if (!system_) return false;
  JSCContext* jsc = system_.get();
  systemHelpers_ = MakeHelpers(jsc);
  isDate_ = Evaluate(jsc, kIsDate);
  sameValue_ = Evaluate(jsc, "Object.is");
  keys_ = Evaluate(jsc, "Object.keys");
  get_ = Evaluate(jsc, "Reflect.get");
  has_ = Evaluate(jsc, "Reflect.has");
  delete_ = Evaluate(jsc, "Reflect.deleteProperty");
  define_ = Evaluate(jsc, kDefine);
  wellFormed_ = Evaluate(jsc, "(s) => s.isWellFormed() ? s : s.toWellFormed()");
  if (TakeException(jsc) || (wellFormed_ && !jsc_value_is_function(wellFormed_.get()))) wellFormed_.reset();
  undefined_ = GRef<JSCValue>::Adopt(jsc_value_new_undefined(jsc));
  null_ = GRef<JSCValue>::Adopt(jsc_value_new_null(jsc));
  true_ = GRef<JSCValue>::Adopt(jsc_value_new_boolean(jsc, TRUE));
  false_ = GRef<JSCValue>::Adopt(jsc_value_new_boolean(jsc, FALSE));
  if (TakeException(jsc) || !systemHelpers_.apply) return false;
  for (JSCValue* helper :
       {isDate_.get(), sameValue_.get(), keys_.get(), get_.get(), has_.get(), delete_.get(), define_.get()})
    if (!helper || !jsc_value_is_function(helper)) return false;
  std::atexit(ShutDownAtExit);
  return true;
}

Helpers Engine::MakeHelpers(JSCContext* context) { return Helpers{Evaluate(context, "Reflect.apply")}; }

JSCContext* Engine::CreationContext() {
  Context* current = CurrentContext();
  return current && current->Jsc() ? current->Jsc() : system_.get();
}

const Helpers& Engine::HelpersOf(JSCContext* context) {
  Context* c = ContextOf(context);
  return c && c->helpers_.apply ? c->helpers_ : systemHelpers_;
}

bool Engine::RegisterExtension(const CefString& name, const CefString& code, CefRefPtr<CefV8Handler> handler,
                               bool everyFrame) {
  if (name.empty()) return false;
  for (const Extension& e : extensions_)
    if (e.name == name.ToString()) return false;
  int id = static_cast<int>(extensions_.size());
  RewrittenExtension rewritten = RewriteNativeDeclarations(RepairUtf8(code.ToString()), kFactoryName, id);
  // Line 1 of the extension stays line 1 of its source.
  Extension extension{RepairUtf8(name.ToString()),
                      std::string("with (") + kScopeName + ") { " + rewritten.code + "\n}",
                      {},
                      everyFrame};
  for (const std::string& native : rewritten.natives) {
    bindings_.push_back(std::make_unique<NativeBinding>(native, handler));
    extension.natives.push_back(bindings_.back().get());
  }
  extensions_.push_back(std::move(extension));
  return true;
}

void Engine::ForgetExtensions() {
  for (auto& binding : bindings_) binding->handler = nullptr;
  extensions_.clear();
}

NativeBinding* Engine::Binding(int extension, const std::string& name) {
  if (extension < 0 || extension >= static_cast<int>(extensions_.size())) return nullptr;
  for (NativeBinding* b : extensions_[static_cast<size_t>(extension)].natives)
    if (b->name == name) return b;
  return nullptr;
}

CefRefPtr<Context> Engine::CreateContext(CefFrame* frame) {
  auto jsc = GRef<JSCContext>::Adopt(jsc_context_new_with_virtual_machine(vm_.get()));
  return jsc ? Prepare(std::move(jsc), frame, true) : nullptr;
}

CefRefPtr<Context> Engine::AdoptContext(JSCContext* global, CefFrame* frame, bool own) {
  if (!global || jsc_context_get_virtual_machine(global) != vm_.get()) return nullptr;
  return Prepare(GRef<JSCContext>(global), frame, own);
}

CefRefPtr<Context> Engine::Prepare(GRef<JSCContext> jsc, CefFrame* frame, bool own) {
  CefRefPtr<Context> context = new Context(this, jsc, frame);
  if (!context->Global() || !context->helpers_.apply) return nullptr;
  bool any = false;
  for (const Extension& extension : extensions_) any |= own || extension.everyFrame;
  if (!any) return context;
  GRef<JSCValue> install = Evaluate(jsc.get(), kNativeFactory);
  auto bind = GRef<JSCValue>::Adopt(
      jsc_value_new_function_variadic(jsc.get(), "bind", G_CALLBACK(BindNative), nullptr, nullptr, JSC_TYPE_VALUE));
  if (!install || !bind || TakeException(jsc.get())) return nullptr;
  JSCValue* parameters[] = {bind.get()};
  auto scope = GRef<JSCValue>::Adopt(jsc_value_function_callv(install.get(), 1, parameters));
  if (!scope || TakeException(jsc.get())) return nullptr;
  // No page script runs while the scope is a global: the frame's global is new.
  jsc_value_object_set_property(context->Global(), kScopeName, scope.get());
  for (const Extension& extension : extensions_) {
    if (!own && !extension.everyFrame) continue;
    GRef<JSCValue>::Adopt(jsc_context_evaluate_with_source_uri(
        jsc.get(), extension.code.data(), static_cast<gssize>(extension.code.size()), extension.name.c_str(), 1));
    TakeException(jsc.get());  // a broken extension must not keep the page from running
  }
  jsc_value_object_delete_property(context->Global(), kScopeName);
  TakeException(jsc.get());
  return context;
}

void Engine::Track(Context* context) { contexts_[context->Jsc()] = context; }

void Engine::Untrack(Context* context) {
  auto it = contexts_.find(context->Jsc());
  if (it != contexts_.end() && it->second == context) contexts_.erase(it);
}

Context* Engine::ContextOf(JSCContext* context) {
  auto it = contexts_.find(context);
  return it == contexts_.end() ? nullptr : it->second;
}

void Engine::Track(Value* value) {
  value->next_ = values_;
  if (values_) values_->prev_ = value;
  values_ = value;
}

void Engine::Untrack(Value* value) {
  if (value->prev_)
    value->prev_->next_ = value->next_;
  else if (values_ == value)
    values_ = value->next_;
  if (value->next_) value->next_->prev_ = value->prev_;
  value->prev_ = value->next_ = nullptr;
}

size_t Engine::BeginNativeCall(Context* context) {
  stack_.push_back({context, false, {}});
  return stack_.size() - 1;
}

std::string Engine::EndNativeCall(size_t at) {
  // Contexts the handler entered and did not exit stay entered, above where the call was.
  if (at >= stack_.size()) return {};
  std::string rangeError = std::move(stack_[at].rangeError);
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
  return rangeError;
}

bool Engine::ThrowRangeErrorAfterCall(const std::string& message) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->entered) continue;
    if (it->rangeError.empty()) it->rangeError = message;
    return true;
  }
  return false;
}

Context* Engine::CurrentContext() {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (it->context) return it->context.get();
  return nullptr;
}

Context* Engine::EnteredContext() {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (it->entered) return it->context.get();
  return nullptr;
}

bool Engine::Enter(Context* context) {
  stack_.push_back({context, true, {}});
  return true;
}

bool Engine::Exit(Context* context) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (!it->entered) continue;
    if (it->context.get() != context) return false;  // brackets must nest
    stack_.erase(std::next(it).base());
    return true;
  }
  return false;
}

void Engine::CollectGarbage() {
  static const CollectNow collect = FindCollector();
  // The stack is cleared of stale references first, so only what is really held survives.
  if (collect) collect(system_.get(), true);
}

}  // namespace cefrt
