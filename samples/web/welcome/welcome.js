// The welcome dialog page. The CAD application binds `welcomeDlgEvents` to its native events
// ("InitEventListenersWelcomeDlg") and calls the page functions below.

// The native events this page raises: each key is replaced by the extension's member.
var welcomeDlgEvents = {
  OnBtnNewFileClick: null,
  OnBtnFileOpenClick: null,
  OnBtnQuickGuideClick: null,
  OnBtnInnovationsClick: null,
  OnBtnQuitProgramClick: null,
  OnListItemFileDblClick: null,
  OnListItemFileClick: null,
  OnMenuFileOpenClick: null,
  OnMenuFileReorgClick: null,
  OnMenuFileRemoveClick: null,
  OnMenuFileChangeDisplayClick: null,
};

// The dialog's state, as the page would draw it.
var recentFiles = [];
var horizontalList = false;

// Page functions the CAD application calls.
function showLoadingProgress() { record('showLoadingProgress', arguments); }
// `files`: the recent files separated by ";"; `horizontal`: the list's layout.
function FillRecentFilesList(files, horizontal) {
  record('FillRecentFilesList', arguments);
  recentFiles = files.split(';').filter((f) => f.length > 0);
  horizontalList = horizontal;
}
function DoFilePreview(image) { record('DoFilePreview', arguments); }
function DoFile3dPreview(scene) { record('DoFile3dPreview', arguments); }
function LoadNewsFrame(url) { record('LoadNewsFrame', arguments); }

// What the user does: there is no DOM, so the host plays the user by calling these.
var user = {
  clickButton(name) {
    const event = { new: 'OnBtnNewFileClick', open: 'OnBtnFileOpenClick', guide: 'OnBtnQuickGuideClick',
                    innovations: 'OnBtnInnovationsClick', quit: 'OnBtnQuitProgramClick' }[name];
    welcomeDlgEvents[event]();
  },
  clickFile(index) { welcomeDlgEvents.OnListItemFileClick(recentFiles[index]); },
  doubleClickFile(index) { welcomeDlgEvents.OnListItemFileDblClick(recentFiles[index]); },
  menu(action, index) {
    const event = { open: 'OnMenuFileOpenClick', reorg: 'OnMenuFileReorgClick', remove: 'OnMenuFileRemoveClick' }[action];
    welcomeDlgEvents[event](recentFiles[index]);
  },
  toggleDisplay() {
    horizontalList = !horizontalList;
    welcomeDlgEvents.OnMenuFileChangeDisplayClick(horizontalList);
  },
};
