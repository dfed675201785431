// The canvas's names for the selection's records; they come from store/selectedShapes.

export { movableInPickOrder as movableRecords, selectedInPickOrder as selectedRecords } from '../store/selectedShapes';
