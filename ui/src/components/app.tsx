import { Toaster } from "sonner";

import { Dashboard } from "./dashboard";

export function App() {
  return (
    <>
      <Dashboard />
      <Toaster position="bottom-right" richColors closeButton />
    </>
  );
}
