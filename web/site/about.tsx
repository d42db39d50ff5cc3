// Client entry of the About document: adopts the delivered markup.
import { hydrateRoot } from "react-dom/client";
import { AboutPage } from "./AboutPage";

const root = document.getElementById("page");
if (root) hydrateRoot(root, <AboutPage />);
