interface ImportMetaEnv {
  /** Replaces the service's address in every mode but "production": tests and development. */
  readonly VITE_ANNOUNCEMENT_API_BASE?: string;
}
