// The TCefV8HandlerThreeJsFrame bridge, for its page's scripts. Generated from the web
// host's bridge registry by bridge_types: do not edit.

/** The native events the page raises: the extension object "ICefNativeEventsThreeJsFrame". */
interface ICefNativeEventsThreeJsFrame {
  OnEntitySelected(uuid: string, Addr: number, AddToSelection: boolean): void;
  OnEntityTransformed(uuid: string, Addr: number, JsonMatrix: string): void;
  OnViewSavedAsDataUrl(DataUrl: string, AsThumb: boolean): void;
  OnSceneImageReady(DataUrl: string): void;
  OnToggleDevTools(): void;
  OnRefreshSceneClick(): void;
  OnSaveSceneClick(JsonScene: string): void;
  OnOptionsChanged(JsonOptions: string): void;
}
declare const ICefNativeEventsThreeJsFrame: ICefNativeEventsThreeJsFrame;

/**
 * The page's event object "ThreeJsViewerDlgEvents": its keys name the events the page raises. Each is null
 * until the host binds it to the extension object's member of the same key.
 */
type ThreeJsViewerDlgEvents = { [Event in keyof ICefNativeEventsThreeJsFrame]?: ICefNativeEventsThreeJsFrame[Event] | null };

/** The page functions the host calls (its messages "TCefV8HandlerThreeJsFrame.<function>"). */
interface TCefV8HandlerThreeJsFramePage {
  /** The host's message TCefV8HandlerThreeJsFrame.loadSceneFromJson carries exactly 2 entries: string, bool. */
  loadSceneFromJson(json: string, resetCamera: boolean): void;
  /** The host's message TCefV8HandlerThreeJsFrame.loadSceneFromFileString carries exactly 3 entries: string, string, bool. */
  loadSceneFromFileString(text: string, extension: string, resetCamera: boolean): void;
  /** The host's message TCefV8HandlerThreeJsFrame.loadSceneFromBinaryData carries exactly 3 entries: binary, string, bool. */
  loadSceneFromBinaryData(data: ArrayBuffer, extension: string, resetCamera: boolean): void;
  /** The host's message TCefV8HandlerThreeJsFrame.loadSceneFromDisk carries exactly 2 entries: string, bool. */
  loadSceneFromDisk(path: string, extension: string, resetCamera: boolean): void;
  /** The host's message TCefV8HandlerThreeJsFrame.showLoadingProgress may carry any entries. */
  showLoadingProgress(): void;
  /** The host's message TCefV8HandlerThreeJsFrame.saveSceneAsImage carries exactly 1 entry: bool. */
  saveSceneAsImage(asThumb: boolean): void;
  /** The host's message TCefV8HandlerThreeJsFrame.requestSceneImage may carry any entries. */
  requestSceneImage(): void;
  /** The host's message TCefV8HandlerThreeJsFrame.setConfiguration carries exactly 1 entry: string. */
  setConfiguration(json: string): void;
  /** The host's message TCefV8HandlerThreeJsFrame.setDefaultConfiguration carries exactly 1 entry: string. */
  setDefaultConfiguration(json: string): void;
  /** The host's message TCefV8HandlerThreeJsFrame.updateSceneObject carries exactly 1 entry: string. */
  updateSceneObject(json: string): void;
  /** The host's message TCefV8HandlerThreeJsFrame.updateObjectMaterial carries exactly 2 entries: int, int. */
  updateObjectMaterial(addr: number, color: number): void;
  /** The host's message TCefV8HandlerThreeJsFrame.updateCameraView carries exactly 3 entries: double, double, double. */
  updateCameraView(direction: { x: number; y: number; z: number }): void;
  /** The host's message TCefV8HandlerThreeJsFrame.updateCamera carries exactly 6 entries: double, double, double, double, double, double. */
  updateCamera(px: number, py: number, pz: number, tx: number, ty: number, tz: number): void;
  /** The host's message TCefV8HandlerThreeJsFrame.highlightEntitiesByName carries exactly 1 entry: list of strings. */
  highlightEntitiesByName(names: string[]): void;
  /** The host's message TCefV8HandlerThreeJsFrame.zoomToEntitiesByName carries exactly 1 entry: list of strings. */
  zoomToEntitiesByName(names: string[]): void;
  /** The host's message TCefV8HandlerThreeJsFrame.setVisibilityByName carries exactly 3 entries: list of strings, bool, bool. */
  setVisibilityByName(names: string[], visible: boolean, othersOpposite: boolean): void;
}
