import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { App } from "./components/app";
import { initializeStores, reportStartupFailures } from "./stores/initialize-stores";
import "./index.css";

// The page stays empty until the stores hold the native state; then it renders once.
void initializeStores().then((failures) => {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  setTimeout(() => reportStartupFailures(failures));
});
