// Client entry of the About document: adopts the delivered markup.
import { hydrate } from "preact";
import { AboutPage } from "./AboutPage";

const root = document.getElementById("page");
if (root) hydrate(<AboutPage />, root);
