// The shape checks live with the project files they describe; the build uses them from there.
export * from '@/project/projectFileShapes'
