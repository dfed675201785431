import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    rollupOptions: {
      // jsPDF's HTML and SVG helpers load these on demand; the export never calls them, so they stay out.
      external: ['html2canvas', 'dompurify', 'canvg'],
      output: {
        entryFileNames: 'assets/js/[name]-[hash].js',
        chunkFileNames: 'assets/js/[name]-[hash].js',
        assetFileNames: (info) =>
          (info.names ?? []).some((n) => n.endsWith('.css')) ? 'assets/css/[name]-[hash][extname]' : 'assets/[name]-[hash][extname]',
        manualChunks(id) {
          if (id.includes('node_modules/konva') || id.includes('node_modules/react-konva')) return 'konva';
          if (/node_modules\/(react|react-dom|scheduler)\//.test(id)) return 'vendor';
          if (id.includes('node_modules/zustand') || id.includes('node_modules/uuid') || id.includes('/src/bridge/')) return 'utils';
          return undefined;
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    // Konva's Node entry needs the native canvas package; tests take its browser build.
    alias: [{ find: /^konva$/, replacement: 'konva/lib/index.js' }],
    server: { deps: { inline: ['react-konva'] } },
  },
});
