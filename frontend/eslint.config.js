// Lint of the front end's sources: typescript-eslint's recommended rules and the rules of hooks.
// `npm run lint`; a warning fails it as an error does.
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The open design's window globals: only model/labelSettings.ts reads and writes them.
const DESIGN_GLOBALS = [
  'labelWidth', 'labelHeight', 'labelMargin', 'labelType', 'labelName', 'designId', 'designKey', 'isNewDesign',
  'labelContent', 'pixelsPerMm', 'csrfToken', 'templateId', 'saveDialogRef', '__labelDefaults',
];

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'bench', 'tests'] },
  {
    files: ['src/**/*.{ts,tsx}', 'vite.config.ts'],
    extends: [...tseslint.configs.recommended],
    languageOptions: { ecmaVersion: 2022, globals: globals.browser },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'warn',
      // A field left out of a copy (`const { kind: _, ...rest } = node`) is the point of the copy.
      '@typescript-eslint/no-unused-vars': ['error', { ignoreRestSiblings: true }],
      'no-restricted-properties': [
        'error',
        ...DESIGN_GLOBALS.map((property) => ({
          object: 'window',
          property,
          message: 'Read and write the open design through model/labelSettings (designGlobal, setDesignGlobals).',
        })),
      ],
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/bridge', '**/bridge/index'],
              importNames: ['invoke'],
              message: 'A native command is called through its typed function in bridge/commands.ts.',
            },
          ],
        },
      ],
    },
  },
  {
    // The owner, and tests that play the embedding page.
    files: ['src/model/labelSettings.ts', 'src/**/*.test.{ts,tsx}'],
    rules: { 'no-restricted-properties': 'off' },
  },
  {
    files: ['src/**/*.test.{ts,tsx}'],
    rules: { 'no-restricted-imports': 'off' },
  },
);
