// The decimal settings must be in force before anything renders.
import './calc/decimal';
import './styles.css';

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { CalculatorApp } from './app/CalculatorApp';

const container = document.getElementById('root');
if (container === null) {
  throw new Error('The page has no element with id "root".');
}
createRoot(container).render(
  <StrictMode>
    <CalculatorApp />
  </StrictMode>,
);
