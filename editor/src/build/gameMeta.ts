// meta.json: the game's public description, read by hosting sites and the player shell's readers.

type Settings = Record<string, unknown>

const CONTENT_WARNING_GROUPS: Record<string, string[]> = {
  sexual: ['sexualThemes', 'nudity', 'explicitSexualContent'],
  drugs: ['alcoholUse', 'drugUse'],
  violence: ['strongLanguage', 'graphicViolence', 'physicalAbuse', 'sexualAssaultReferences', 'stalking'],
  horror: ['generalHorror', 'psychologicalHorror', 'bodyHorror', 'disturbingImagery', 'bloodAndGore'],
  superNatural: ['supernaturalReferences'],
  mentalHealth: ['selfHarmReferences', 'suicideReferences'],
}

const text = (v: unknown, fallback = ''): string => (typeof v === 'string' && v !== '' ? v : fallback)
const flag = (v: unknown): boolean => v === true

export function buildGameMeta(settings: Settings, builtAt: Date): object {
  const contentWarnings: Record<string, unknown> = { matureThemes: flag(settings['contentWarnings.matureThemes']) }
  for (const [group, flags] of Object.entries(CONTENT_WARNING_GROUPS)) {
    contentWarnings[group] = Object.fromEntries(flags.map((f) => [f, flag(settings[`contentWarnings.${group}.${f}`])]))
  }
  return {
    project: {
      name: text(settings.name),
      author: text(settings['project.author']),
      version: text(settings['project.version'], '1.0.0'),
      zarvokVersion: text(settings['project.zarvokVersion']),
      description: text(settings['project.description']),
      website: text(settings['project.website']),
      contactEmail: text(settings['project.contactEmail']),
      credits: text(settings['project.credits']),
      tags: text(settings['project.tags']),
      generativeAIUsed: flag(settings['project.generativeAIUsed']),
    },
    contentWarnings,
    build: { builtAt: builtAt.toISOString() },
  }
}
