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
  loadSceneFromJson(json: string, resetCamera: boolean): void;
  loadSceneFromFileString(text: string, extension: string, resetCamera: boolean): void;
  loadSceneFromBinaryData(data: ArrayBuffer, extension: string, resetCamera: boolean): void;
  loadSceneFromDisk(path: string, extension: string, resetCamera: boolean): void;
  showLoadingProgress(): void;
  saveSceneAsImage(asThumb: boolean): void;
  requestSceneImage(): void;
  setConfiguration(json: string): void;
  setDefaultConfiguration(json: string): void;
  updateSceneObject(json: string): void;
  updateObjectMaterial(addr: number, color: number): void;
  updateCameraView(direction: { x: number; y: number; z: number }): void;
  updateCamera(px: number, py: number, pz: number, tx: number, ty: number, tz: number): void;
  highlightEntitiesByName(names: string[]): void;
  zoomToEntitiesByName(names: string[]): void;
  setVisibilityByName(names: string[], visible: boolean, othersOpposite: boolean): void;
}
