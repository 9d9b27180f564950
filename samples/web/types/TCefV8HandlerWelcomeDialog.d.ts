// The TCefV8HandlerWelcomeDialog bridge, for its page's scripts. Generated from the web
// host's bridge registry by bridge_types: do not edit.

/** The native events the page raises: the extension object "ICefNativeEventsWelcomeDialog". */
interface ICefNativeEventsWelcomeDialog {
  OnBtnNewFileClick(): void;
  OnBtnFileOpenClick(): void;
  OnBtnQuickGuideClick(): void;
  OnBtnInnovationsClick(): void;
  OnBtnQuitProgramClick(): void;
  OnListItemFileDblClick(FileName: string): void;
  OnListItemFileClick(FileName: string): void;
  OnMenuFileOpenClick(FileName: string): void;
  OnMenuFileReorgClick(FileName: string): void;
  OnMenuFileRemoveClick(FileName: string): void;
  OnMenuFileChangeDisplayClick(isHorizontal: boolean): void;
}
declare const ICefNativeEventsWelcomeDialog: ICefNativeEventsWelcomeDialog;

/**
 * The page's event object "welcomeDlgEvents": its keys name the events the page raises. Each is null
 * until the host binds it to the extension object's member of the same key.
 */
type WelcomeDlgEvents = { [Event in keyof ICefNativeEventsWelcomeDialog]?: ICefNativeEventsWelcomeDialog[Event] | null };

/** The page functions the host calls (its messages "TCefV8HandlerWelcomeDialog.<function>"). */
interface TCefV8HandlerWelcomeDialogPage {
  /** The host's message TCefV8HandlerWelcomeDialog.showLoadingProgress may carry any entries. */
  showLoadingProgress(): void;
  /** The host's message TCefV8HandlerWelcomeDialog.FillRecentFilesList carries exactly 2 entries: string, bool. */
  FillRecentFilesList(files: string, horizontal: boolean): void;
  /** The host's message TCefV8HandlerWelcomeDialog.DoFilePreview carries exactly 1 entry: string. */
  DoFilePreview(image: string): void;
  /** The host's message TCefV8HandlerWelcomeDialog.DoFile3dPreview carries exactly 1 entry: string. */
  DoFile3dPreview(model: string): void;
  /** The host's message TCefV8HandlerWelcomeDialog.LoadNewsFrame carries exactly 1 entry: string. */
  LoadNewsFrame(url: string): void;
}
