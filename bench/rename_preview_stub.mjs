// Stands in for the interface's item helpers when the preview is bundled alone for the bench.
let next = 0;
export const newItemId = () => `rule-${++next}`;
