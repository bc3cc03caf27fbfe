interface ImportMetaEnv {
  /** Replaces the announcement service's address at build time (tests and development). */
  readonly VITE_ANNOUNCEMENT_API_BASE?: string;
}
