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
  showLoadingProgress(): void;
  FillRecentFilesList(files: string, horizontal: boolean): void;
  DoFilePreview(image: string): void;
  DoFile3dPreview(model: string): void;
  LoadNewsFrame(url: string): void;
}
