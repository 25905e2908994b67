// What every workspace module gets from the shell.
export interface WorkspaceProps {
  active: boolean; // shown; a hidden workspace keeps its state and ignores window keys and drops
  // The model tools open the download prompt for their tool; the pipeline names the models.
  onRequestModelDownload?: (modelIds?: readonly string[]) => void;
}
