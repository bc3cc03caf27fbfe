interface ImportMetaEnv {
  /** Replaces the announcement service's address in every mode but "production" (tests, development). */
  readonly VITE_ANNOUNCEMENT_API_BASE?: string;
}
