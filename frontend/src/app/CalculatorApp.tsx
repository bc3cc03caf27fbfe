// Placeholder until the calculator page lands.
export function CalculatorApp() {
  return <div className="app-shell" />;
}
