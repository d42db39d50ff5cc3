// The About page: a heading, one sentence, and the technologies of the
// earlier version of the game set beside those of this one.
/** @jsxImportSource preact */

interface StackCard {
  heading: string;
  headingClass: string;
  items: string[];
  dividerClass: string;
}

const cards: StackCard[] = [
  {
    heading: "Original Ver 1.0",
    headingClass: "text-red-500/80",
    items: ["Fullstack", "React", "Express", "Custom CSS", "MongoDB", "GraphQL", "JWT Auth", "Heroku"],
    dividerClass: "from-red-900 via-red-400 to-red-900",
  },
  {
    heading: "Current Ver 2.0",
    headingClass: "text-blue-500/80",
    items: [
      "Frontend SPA Router",
      "Preact + Vite",
      "Custom Store",
      "Tailwind CSS",
      "Custom Auth",
      "C++20",
      "GTK + WebKitGTK",
      "Embedded Bundle",
    ],
    dividerClass: "from-indigo-900 via-blue-600 to-indigo-900",
  },
];

function StackCardView({ card }: { card: StackCard }) {
  return (
    <div className="mx-auto w-full max-w-md border border-zinc-200 bg-linear-to-br from-red-900/30 via-purple-900/30 to-blue-900/30 p-8 md:max-w-none dark:border-zinc-800">
      <h2 className={`mb-4 text-2xl font-bold ${card.headingClass}`}>{card.heading}</h2>
      <ul className="space-y-3 text-zinc-300">
        {card.items.map((item) => (
          <li key={item}>{`>  ${item}`}</li>
        ))}
      </ul>
      <div className={`mt-6 h-0.5 w-full bg-linear-to-r ${card.dividerClass}`} />
    </div>
  );
}

export function AboutPage() {
  return (
    <div className="relative flex-1 overflow-hidden bg-zinc-50 font-sans text-zinc-900 dark:bg-black dark:text-white">
      <div className="pointer-events-none absolute inset-0">
        <div className="absolute -top-30 -left-30 h-80 w-90 rounded-full bg-cyan-500/10 blur-3xl" />
        <div className="absolute -right-30 -bottom-30 size-90 rounded-full bg-fuchsia-500/10 blur-3xl" />
      </div>
      <div className="relative z-10 flex flex-col items-center p-6">
        <div className="mb-12 max-w-2xl text-center">
          <h1 className="mb-6 font-[UnifrakturCook] text-3xl/[1.2] tracking-tight md:text-4xl">About</h1>
          <p className="text-lg/relaxed text-zinc-600 dark:text-zinc-300">
            This is a refactor of my previous [inactive] solitaire game.
          </p>
        </div>
        <div className="grid w-full max-w-4xl grid-cols-1 items-center gap-10 md:grid-cols-2">
          {cards.map((card) => (
            <StackCardView key={card.heading} card={card} />
          ))}
        </div>
      </div>
    </div>
  );
}
