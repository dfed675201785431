import { createRoot } from 'react-dom/client';
import './index.css';
import App from './App';
import { initializeLabelGlobals } from './model/labelSettings';

// The globals are settled before the first render so every view reads the final label size.
initializeLabelGlobals();

createRoot(document.getElementById('root')!).render(<App />);
