import { t } from '@/kit/catalogue'
import type { MenuItem } from '@/kit/widgets/contextMenu/contextMenuService'
import type { Theme } from '@/kit/settings/settingDefaults'
import type { ToolWindow } from './windowKinds'

export interface ProjectMenuActions {
  fileBrowserOpen: boolean
  animationWindowOpen: boolean
  theme: Theme
  toggleFileBrowser(): void
  toggleAnimationWindow(): void
  openTool(tool: ToolWindow): void
  exportProject(): void
  importPack(): void
  importTwine(): void
  importRenPy(): void
  setTheme(theme: Theme): void
  closeProject(): void
}

/** The tool windows every menu offers: the three managers and the characters. */
export function toolItems(a: Pick<ProjectMenuActions, 'openTool'>, dividerBefore = true): MenuItem[] {
  return [
    { label: t('menu.stylesManager'), icon: 'palette', dividerBefore, action: () => a.openTool('styleEditor') },
    { label: t('menu.fontManager'), icon: 'type', action: () => a.openTool('fontManager') },
    { label: t('menu.variablesManager'), icon: 'braces', action: () => a.openTool('variablesManager') },
    { label: t('characterList.title'), icon: 'user', action: () => a.openTool('characterList') },
    { label: t('problems.title'), icon: 'warning', action: () => a.openTool('problems') },
  ]
}

/** The product mark's menu in the workspace title bar. */
export function projectMenuItems(a: ProjectMenuActions): MenuItem[] {
  return [
    { label: t('menu.fileBrowser'), icon: 'folder', checked: a.fileBrowserOpen, action: a.toggleFileBrowser },
    { label: t('menu.animationWindow'), icon: 'timeline', checked: a.animationWindowOpen, action: a.toggleAnimationWindow },
    ...toolItems(a),
    {
      label: t('menu.import'),
      icon: 'import',
      dividerBefore: true,
      children: [
        { label: t('menu.importPack'), action: a.importPack },
        { label: t('menu.importTwine'), dividerBefore: true, action: a.importTwine },
        { label: t('menu.importRenPy'), action: a.importRenPy },
      ],
    },
    { label: t('menu.export'), icon: 'export', children: [{ label: t('menu.exportProject'), action: a.exportProject }] },
    { label: t('menu.projectSettings'), icon: 'settings', dividerBefore: true, action: () => a.openTool('projectSettings') },
    { label: t('menu.preferences'), icon: 'sliders', action: () => a.openTool('preferences') },
    { label: t('menu.build'), icon: 'box', action: () => a.openTool('buildManager') },
    {
      label: t('menu.theme'),
      icon: a.theme === 'dark' ? 'moon' : 'sun',
      children: [
        { label: t('menu.dark'), checked: a.theme === 'dark', action: () => a.setTheme('dark') },
        { label: t('menu.light'), checked: a.theme === 'light', action: () => a.setTheme('light') },
      ],
    },
    { label: t('menu.closeProject'), icon: 'logOut', danger: true, dividerBefore: true, action: a.closeProject },
  ]
}

/** Right-click on the empty workspace. */
export function backgroundMenuItems(a: ProjectMenuActions): MenuItem[] {
  return [
    {
      label: a.fileBrowserOpen ? t('projectEditor.ctx.hideFileBrowser') : t('projectEditor.ctx.showFileBrowser'),
      icon: 'folder',
      action: a.toggleFileBrowser,
    },
    {
      label: a.animationWindowOpen ? t('projectEditor.ctx.hideAnimationWindow') : t('projectEditor.ctx.showAnimationWindow'),
      icon: 'timeline',
      action: a.toggleAnimationWindow,
    },
    ...toolItems(a),
  ]
}
