// The images the board draws besides the faces: the felt under everything and
// the back of every face-down card.
export const feltImage = "/paper.png";
export const cardBackImage = "/cards/FDC.png";

/** An inline style that draws `url` as the background image. */
export const backgroundOf = (url: string) => ({ backgroundImage: `url("${url}")` });
