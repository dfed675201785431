/** The editor frame; its regions, dialogs and shortcuts are filled in by the workspace views. */
export default function EditorWorkspace() {
  return <div className="app-main-window" />;
}
