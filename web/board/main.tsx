// Client entry of the home document. The game screen is mounted into #game
// here, on the client only; the delivered markup holds the empty container.
export {};
